/*
 * Keeps the player's status for D-Bus clients and tells them what changed. The constructor exports
 * the object and then claims a name; a non-empty m_serviceName marks success and gates the
 * outgoing signals and the cleanup in the destructor. Status comes in through setStatus() and is
 * compared with the last one, so only differences go out, while the position is fetched on demand
 * from a callback.
 */
#include "desktop/MprisService.h"

#include <unistd.h>
#include <utility>

#include <QDBusMessage>

#include "desktop/MprisAdaptors.h"

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

MprisService::MprisService(const QDBusConnection &bus, const QString &name, Identity identity,
                           QObject *parent)
    : QObject(parent), m_bus(bus), m_identity(std::move(identity)),
      m_player(new MprisPlayerAdaptor(this)) {
    // Not stored, as nothing here calls it; the parent deletes it. Both adaptors exist before
    // registerObject(), which exports the adaptors it finds on the object.
    new MprisRootAdaptor(this);
    // The object goes first, so a client that sees the name appear finds the object already there.
    if (!m_bus.isConnected() || !m_bus.registerObject(objectPath, this))
        return;
    const QString wanted = rootInterface + QLatin1Char('.') + name;
    // A second copy of the player takes a name of its own (the ".instance<pid>" form).
    for (const QString &candidate :
         {wanted, wanted + QStringLiteral(".instance") + QString::number(::getpid())}) {
        if (m_bus.registerService(candidate)) {
            m_serviceName = candidate;
            return;
        }
    }
    // Neither name was granted: the object is taken back, as the destructor does nothing while
    // m_serviceName is empty.
    m_bus.unregisterObject(objectPath);
}

MprisService::~MprisService() {
    if (m_serviceName.isEmpty())
        return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(objectPath);
}

QDBusObjectPath MprisService::noTrack() {
    return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

void MprisService::setStatus(const Status &status) {
    if (status == m_status)
        return;
    // The old values are kept for the comparisons, because m_status is already replaced when the
    // signal goes out and clients read back.
    const Status old = m_status;
    m_status = status;
    QVariantMap changed;
    if (status.playbackStatus != old.playbackStatus)
        changed.insert(QStringLiteral("PlaybackStatus"), status.playbackStatus);
    if (status.metadata != old.metadata)
        changed.insert(QStringLiteral("Metadata"), status.metadata);
    if (status.volume != old.volume)
        changed.insert(QStringLiteral("Volume"), status.volume);
    const std::pair<const char *, double Status::*> rates[] = {
        {"Rate", &Status::rate},
        {"MinimumRate", &Status::minimumRate},
        {"MaximumRate", &Status::maximumRate}};
    for (const auto &[property, member] : rates)
        if (status.*member != old.*member)
            changed.insert(QLatin1String(property), status.*member);
    // A flag missing from this table would be stored but not announced.
    const std::pair<const char *, bool Status::*> switches[] = {
        {"CanGoNext", &Status::canGoNext},
        {"CanGoPrevious", &Status::canGoPrevious},
        {"CanPlay", &Status::canPlay},
        {"CanPause", &Status::canPause},
        {"CanSeek", &Status::canSeek}};
    for (const auto &[property, member] : switches)
        if (status.*member != old.*member)
            changed.insert(QLatin1String(property), status.*member);
    announce(playerInterface, changed);
}

void MprisService::setPositionSource(std::function<std::int64_t()> source) {
    m_positionSource = std::move(source);
}

std::int64_t MprisService::position() const {
    return m_positionSource ? m_positionSource() : 0;
}

void MprisService::announceSeek(std::int64_t position) {
    if (!m_serviceName.isEmpty())
        emit m_player->Seeked(position);
}

void MprisService::announce(const QString &interface, const QVariantMap &changed) {
    if (m_serviceName.isEmpty() || changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last list is for properties named without a value; here each changed one carries its
    // value, so it stays empty.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}
