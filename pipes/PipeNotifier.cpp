/*
 * Carries channel notices across threads as Qt events: Post, from any thread, packs the notice,
 * its kind, buffer size and a copy of the data into a private event type, and event(), on the
 * notifier's thread, hands it to the notice's gate. Each event counts itself in Queued from
 * construction to destruction. A delivered data message returns its bytes to PostedBytes and may
 * ask the owner to resume reading.
 */
#include "PipeNotifier.h"

#include <QCoreApplication>
#include <QEvent>

#include <vector>

namespace tubelink {

namespace {

// Registered once, on first use; every event of this type is a TNoticeEvent, which makes the cast
// in event() valid.
QEvent::Type NoticeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TNoticeEvent : public QEvent {
public:
    TNoticeEvent(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize, const uint8_t* data,
                 size_t len)
        : QEvent(NoticeEventType()),
          Notice(std::move(notice)),
          Kind(kind),
          BufferSize(bufferSize),
          Data(data, data + len) {
        ++Notice->Queued;
    }
    TNoticeEvent(const TNoticeEvent&) = delete;
    TNoticeEvent& operator=(const TNoticeEvent&) = delete;
    // Delivered or not (the notifier goes at unload), it is off the queue.
    ~TNoticeEvent() override { --Notice->Queued; }

    const std::shared_ptr<TChannelNotice> Notice;
    const TNoticeKind Kind;
    const int32_t BufferSize;
    const std::vector<uint8_t> Data;
};

}  // namespace

void TPipeNotifier::Post(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize,
                         const uint8_t* data, size_t len) {
    QCoreApplication::postEvent(this, new TNoticeEvent(std::move(notice), kind, bufferSize, data, len));
}

bool TPipeNotifier::event(QEvent* event) {
    if (event->type() != NoticeEventType())
        return QObject::event(event);
    const auto& notice = *static_cast<TNoticeEvent*>(event);
    const auto size = static_cast<int64_t>(notice.Data.size());
    // A channel closed since the notice was queued hears nothing more.
    notice.Notice->Deliver(notice.Kind, notice.BufferSize, notice.Data.data(), static_cast<int32_t>(size));
    if (notice.Kind == TNoticeKind::Data) {
        // Only the delivery that takes the count from at or above kPostedDataLimit (1,048,576) to
        // below it resumes reading: 1,048,600 minus 100 leaves 1,048,500 and resumes, while later
        // messages start below the limit and do not resume again.
        const int64_t before = notice.Notice->PostedBytes.fetch_sub(size);
        if (before >= kPostedDataLimit && before - size < kPostedDataLimit && resume_)
            resume_(notice.Notice->Handle());
    }
    return true;
}

}  // namespace tubelink
