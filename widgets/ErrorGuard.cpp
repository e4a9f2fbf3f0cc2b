#include "widgets/ErrorGuard.h"

#include <exception>
#include <new>

#include <QApplication>
#include <QMessageBox>

#include "core/Errors.h"

namespace {

ErrorBoxHook &errorBoxHook() {
    static ErrorBoxHook hook;
    return hook;
}

} // namespace

void showErrorBox(const QString &message) {
    if (errorBoxHook()) {
        errorBoxHook()(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                    QMessageBox::Ok);
    box.exec();
}

ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook) {
    ErrorBoxHook old = std::move(errorBoxHook());
    errorBoxHook() = std::move(hook);
    return old;
}

bool guarded(const std::function<void()> &handler) {
    try {
        handler();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        showErrorBox(e.message());
    } catch (const std::bad_alloc &) {
        showErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
