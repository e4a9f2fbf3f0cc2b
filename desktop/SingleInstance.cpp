#include "desktop/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "core/FilePaths.h"

namespace {

// The program's id, as its launcher and metainfo name it.
const QString busName = QStringLiteral("io.github.qimsplayer.qimsplayer");
const QString objectPath = QStringLiteral("/io/github/qimsplayer/qimsplayer");
const QString interfaceName = QStringLiteral("org.freedesktop.Application");
// The options ride in the platform data, under names of the program's own.
const QString fullScreenKey = QStringLiteral("qimsplayer-fullscreen");
const QString startKey = QStringLiteral("qimsplayer-start");

// A local path is sent as a file URI (absolute, since the player runs elsewhere);
// anything with a scheme goes as it is.
QString toUri(const QString &file) {
    if (IsUrl(file))
        return file;
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString fromUri(const QString &uri) {
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : uri;
}

} // namespace

// org.freedesktop.Application on the player's object.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance *instance)
        : QDBusAbstractAdaptor(instance), m_instance(instance) {}

public slots:
    void Activate(const QVariantMap &platformData) { Open({}, platformData); }
    void Open(const QStringList &uris, const QVariantMap &platformData) {
        SingleInstance::Request request;
        for (const QString &uri : uris)
            request.files << fromUri(uri);
        request.fullScreen = platformData.value(fullScreenKey).toBool();
        request.start = platformData.value(startKey, -1).toLongLong();
        emit m_instance->requested(request);
    }
    // The program offers no actions.
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &) {}

private:
    SingleInstance *m_instance;
};

SingleInstance::SingleInstance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {
    new ApplicationAdaptor(this);
}

SingleInstance::~SingleInstance() {
    if (!m_registered)
        return;
    m_bus.unregisterService(busName);
    m_bus.unregisterObject(objectPath);
}

bool SingleInstance::becomePlayer() {
    if (!m_bus.isConnected())
        return true;
    if (!m_bus.registerObject(objectPath, this))
        return true; // the bus refuses the object: nobody else can be reached either
    m_registered = m_bus.registerService(busName);
    if (!m_registered)
        m_bus.unregisterObject(objectPath);
    return m_registered;
}

bool SingleInstance::handOver(const Request &request, int timeoutMs) {
    if (!m_bus.isConnected())
        return false;
    QVariantMap platformData;
    if (request.fullScreen)
        platformData.insert(fullScreenKey, true);
    if (request.start >= 0)
        platformData.insert(startKey, qlonglong(request.start));
    QDBusMessage call;
    if (request.files.isEmpty()) {
        call = QDBusMessage::createMethodCall(busName, objectPath, interfaceName,
                                              QStringLiteral("Activate"));
        call << platformData;
    } else {
        QStringList uris;
        for (const QString &file : request.files)
            uris << toUri(file);
        call = QDBusMessage::createMethodCall(busName, objectPath, interfaceName,
                                              QStringLiteral("Open"));
        call << uris << platformData;
    }
    // The answering player may be this very thread's (in tests): wait with the loop running.
    const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

#include "SingleInstance.moc"
