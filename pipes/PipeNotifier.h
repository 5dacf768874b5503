// Brings the notices of the Ex channels into the thread that loaded the
// library: a QObject made at load lives in that thread, and each notice is
// posted to it as an event that owns a copy of its data. The callbacks run
// when that thread processes its Qt events, in the order posted.
#pragma once

#include "PipeChannel.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tubelink {

class TPipeNotifier : public QObject {
public:
    // Told when a channel's posted data has fallen below kPostedDataLimit.
    using TResume = std::function<void(int32_t handle)>;

    TPipeNotifier() = default;

    void SetResume(TResume resume) { resume_ = std::move(resume); }
    // Any thread.
    void Post(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize, const uint8_t* data,
              size_t len);

protected:
    bool event(QEvent* event) override;

private:
    TResume resume_;
};

}  // namespace tubelink
