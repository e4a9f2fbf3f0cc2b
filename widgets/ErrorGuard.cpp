/*
 * Runs a handler under a chain of catch clauses and turns what they catch into a false result,
 * with a modal message box for everything but EAbort.
 */
#include "widgets/ErrorGuard.h"

#include <exception>
#include <new>

#include <QApplication>
#include <QMessageBox>

#include "core/Errors.h"

namespace {

class MessageErrorBox : public ErrorBox {
public:
    void show(const QString &message) override {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                        QMessageBox::Ok);
        box.exec();
    }
};

} // namespace

ErrorBox &ErrorBox::standard() {
    static MessageErrorBox box;
    return box;
}

bool guarded(ErrorBox &box, const std::function<void()> &handler) {
    try {
        handler();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        box.show(e.message());
    } catch (const std::bad_alloc &) {
        // This clause must stand before the one for std::exception, its base class, which would
        // otherwise catch it first.
        box.show(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        box.show(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
