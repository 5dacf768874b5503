// The host's reading of a plug-in's action list: a stream of actions with
// null or arbitrary captions, icons that are raw bytes or PNG files claiming
// any size over arbitrary pixel data, null actions and runs of one action
// past the limit. Whatever comes, the list holds either every action it
// took, each within the limits, or none once it refused one; nothing is
// taken after a refusal or after it is closed.
#include "plugins/PluginActions.h"

#include "PngBytes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

class TInput {
public:
    TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint32_t Number(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | (pos_ < size_ ? data_[pos_++] : 0);
        return value;
    }
    QByteArray Bytes(size_t count) {
        count = std::min(count, size_ - std::min(pos_, size_));
        QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), qsizetype(count));
        pos_ += count;
        return bytes;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct TIcon {
    bool null = false;
    QByteArray bytes;
};

TIcon ReadIcon(TInput& in, uint32_t kind) {
    switch (kind) {
    case 0: return {true, {}};
    case 1: return {false, in.Bytes(in.Number(2))};
    default: {
        const uint32_t width = in.Number(2);
        const uint32_t height = in.Number(2);
        return {false, PngClaimingSize(width, height, in.Bytes(in.Number(1)))};
    }
    }
}

const uint8_t* Pointer(const TIcon& icon) {
    return icon.null ? nullptr : reinterpret_cast<const uint8_t*>(icon.bytes.constData());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInput in(data, size);
    TPluginActionList list;
    IProjectActionList* handle = list.Interface();
    size_t taken = 0;
    bool refused = false;
    for (int action = 0; !in.Empty() && action < 64; ++action) {
        const uint32_t flags = in.Number(1);
        const uint32_t repeat = flags & 0x80 ? in.Number(2) % 400 + 1 : 1;
        const int32_t id = int32_t(in.Number(4));
        // The caption ends at its first zero byte, as a C string does.
        std::string caption = in.Bytes(in.Number(2) % 1200).toStdString();
        const TIcon large = ReadIcon(in, flags >> 1 & 3);
        const TIcon small = ReadIcon(in, flags >> 3 & 3);
        const TVisualDescription description = {id,
                                                flags & 1 ? nullptr : caption.c_str(),
                                                Pointer(large),
                                                size_t(large.bytes.size()),
                                                Pointer(small),
                                                size_t(small.bytes.size())};
        for (uint32_t i = 0; i < repeat; ++i) {
            const int32_t result = handle->Vtbl->Add(handle, flags & 0x20 ? nullptr : &description);
            Require(result == 0 || result == -1);
            Require(!refused || result == -1);
            refused = result != 0;
            taken += result == 0;
        }
    }
    list.Close();
    Require(handle->Vtbl->Add(handle, nullptr) == -1);
    Require(list.Refusal().isEmpty() == !refused);
    const std::vector<TPluginAction> actions = list.TakeActions();
    Require(actions.size() == (refused ? 0 : taken));
    Require(actions.size() <= kMaxPluginActions);
    for (const TPluginAction& action : actions) {
        Require(action.LargeIcon.size() == QSize(PROJECT_LARGE_ICON_SIDE, PROJECT_LARGE_ICON_SIDE));
        Require(action.SmallIcon.size() == QSize(PROJECT_SMALL_ICON_SIDE, PROJECT_SMALL_ICON_SIDE));
        Require(size_t(action.Caption.toUtf8().size()) <= kMaxPluginCaptionBytes);
    }
    return 0;
}
