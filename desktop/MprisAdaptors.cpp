/*
 * Translates between D-Bus clients and MprisService without keeping any status of its own. Reads
 * return what the service holds at that moment; method calls and property writes only emit one of
 * the service's request signals. A write therefore shows in a later read only after the owner has
 * reacted and passed a new status to setStatus().
 */
#include "desktop/MprisAdaptors.h"

#include "desktop/MprisService.h"

// The service becomes the QObject parent: it deletes the adaptor, and QtDBus finds the adaptor
// among its children.
MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::identity() const {
    return m_service->identity().identity;
}

QString MprisRootAdaptor::desktopEntry() const {
    return m_service->identity().desktopEntry;
}

QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return m_service->identity().uriSchemes;
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
    return m_service->identity().mimeTypes;
}

void MprisRootAdaptor::Raise() {
    emit m_service->raiseRequested();
}

void MprisRootAdaptor::Quit() {
    emit m_service->quitRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_service->status().playbackStatus;
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_service->status().metadata;
}

double MprisPlayerAdaptor::volume() const {
    return m_service->status().volume;
}

double MprisPlayerAdaptor::rate() const {
    return m_service->status().rate;
}

// Passes the wish on without comparing it with minimumRate() and maximumRate(); the receiver of
// the signal has to decide on values outside them.
void MprisPlayerAdaptor::setRate(double rate) {
    emit m_service->rateRequested(rate);
}

double MprisPlayerAdaptor::minimumRate() const {
    return m_service->status().minimumRate;
}

double MprisPlayerAdaptor::maximumRate() const {
    return m_service->status().maximumRate;
}

void MprisPlayerAdaptor::setVolume(double volume) {
    emit m_service->volumeRequested(volume);
}

// Asks the service's position source on each read instead of the stored status, since the position
// moves without any status change.
qlonglong MprisPlayerAdaptor::position() const {
    return m_service->position();
}

bool MprisPlayerAdaptor::canGoNext() const {
    return m_service->status().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const {
    return m_service->status().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const {
    return m_service->status().canPlay;
}

bool MprisPlayerAdaptor::canPause() const {
    return m_service->status().canPause;
}

bool MprisPlayerAdaptor::canSeek() const {
    return m_service->status().canSeek;
}

void MprisPlayerAdaptor::Next() {
    emit m_service->nextRequested();
}

void MprisPlayerAdaptor::Previous() {
    emit m_service->previousRequested();
}

void MprisPlayerAdaptor::Pause() {
    emit m_service->pauseRequested();
}

void MprisPlayerAdaptor::PlayPause() {
    emit m_service->playPauseRequested();
}

void MprisPlayerAdaptor::Stop() {
    emit m_service->stopRequested();
}

void MprisPlayerAdaptor::Play() {
    emit m_service->playRequested();
}

// Offset is relative and in microseconds; a negative one is passed on as it came.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    emit m_service->seekRequested(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position) {
    emit m_service->setPositionRequested(TrackId, Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &Uri) {
    emit m_service->openUriRequested(Uri);
}
