// The library's eight exports and its life: at load it reads the trusted
// peers, makes the notifier in the loading thread and the pool; at unload it
// stops and joins every worker. No exception leaves an export.
#include "PipeNotifier.h"
#include "PipePool.h"
#include "tubelink.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using tubelink::TPipeNotifier;
using tubelink::TPipePool;

class TTubelinkLibrary {
public:
    TTubelinkLibrary() {
        notifier_ = std::make_unique<TPipeNotifier>();
        pool_ = std::make_unique<TPipePool>(
            tubelink::TTrustedPeers(std::getenv("TUBELINK_PEERS")),
            [notifier = notifier_.get()](auto notice, auto kind, int32_t bufferSize, const uint8_t* data, size_t len) {
                notifier->Post(std::move(notice), kind, bufferSize, data, len);
            });
        notifier_->SetResume([pool = pool_.get()](int32_t handle) { pool->ResumeReading(handle); });
    }

    ~TTubelinkLibrary() {
        // Workers first, so nothing posts to the notifier while it goes; its
        // queued events go with it.
        pool_.reset();
        notifier_.reset();
    }

    TPipePool& Pool() { return *pool_; }

private:
    std::unique_ptr<TPipeNotifier> notifier_;
    std::unique_ptr<TPipePool> pool_;
};

TTubelinkLibrary library;

template <typename Result, typename Call>
Result Guarded(Result failure, Call call) {
    try {
        return call();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tubelink: %s\n", error.what());
    } catch (...) {
        std::fputs("tubelink: unexpected failure\n", stderr);
    }
    return failure;
}

int32_t Open(const TPipeChannelParams& params, bool server, bool events, int32_t* bufferSize) {
    return Guarded<int32_t>(-1, [&] { return library.Pool().Open(params, server, events, bufferSize); });
}

}  // namespace

extern "C" {

int32_t CreatePipeChannel(TPipeChannelParams params) { return Open(params, true, false, nullptr); }

int32_t CreatePipeChannelEx(TPipeChannelParams params) { return Open(params, true, true, nullptr); }

int32_t ConnectToPipeChannel(TPipeChannelParams params, int32_t* bufSize) {
    return Open(params, false, false, bufSize);
}

int32_t ConnectToPipeChannelEx(TPipeChannelParams params, int32_t* bufSize) {
    return Open(params, false, true, bufSize);
}

int32_t PipeWrite(int32_t handle, const void* buf, int32_t len) {
    return Guarded<int32_t>(0, [&] { return library.Pool().Write(handle, buf, len); });
}

bool ClosePipeChannel(int32_t handle) {
    return Guarded(false, [&] { return library.Pool().Close(handle); });
}

bool UseMessageQueueToNotify(int32_t, int32_t) { return true; }

intptr_t GetAPIHandleByUserHandle(int32_t handle) {
    return Guarded<intptr_t>(0, [&] { return library.Pool().ApiHandle(handle); });
}

}  // extern "C"
