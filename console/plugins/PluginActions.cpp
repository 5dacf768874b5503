/*
 * Turns what a plug-in hands over into host-side actions. ReadPluginAction copies one action: its
 * caption must be strict UTF-8 within a byte limit, and both icons must be PNGs within size
 * limits, scaled to the menu sizes. TPluginActionList exposes a C-style interface whose Add calls
 * land in the owning object under a mutex. The first bad action, or one too many, clears
 * everything collected so far and records a refusal that blocks every later Add. Close also blocks
 * further Adds, and TakeActions hands the result to the host.
 */
#include "plugins/PluginActions.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>

#include <cstring>

namespace {

// The icon fitted into a transparent square of the menu's size.
QImage FitIcon(const QImage& image, int side) {
    // An icon already at the target size is only converted to the painting format.
    if (image.width() == side && image.height() == side)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    // KeepAspectRatio: a 64×32 icon fitted to side 32 becomes 32×16 and is drawn at offset (0, 8),
    // with the rest left transparent.
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return square;
}

std::optional<QString> StrictUtf8(const char* text, size_t size) {
    // Stateless: each call decodes on its own, with nothing carried over to a later call, so any
    // invalid byte sequence in the given range sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(text, qsizetype(size)));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<QString> ReadCaption(const char* caption, QString& reason) {
    // A null caption is accepted as empty text, not refused.
    if (!caption)
        return QString();
    // Scans at most kMaxPluginCaptionBytes + 1 bytes, so an unterminated or huge caption is never
    // read past that; a result of 1025 means too long.
    const size_t size = strnlen(caption, kMaxPluginCaptionBytes + 1);
    if (size > kMaxPluginCaptionBytes) {
        reason = QStringLiteral("подпись длиннее %1 байт").arg(kMaxPluginCaptionBytes);
        return std::nullopt;
    }
    std::optional<QString> text = StrictUtf8(caption, size);
    if (!text)
        reason = QStringLiteral("подпись не в кодировке UTF-8");
    return text;
}

}  // namespace

std::optional<QImage> DecodePluginIcon(const uint8_t* bytes, size_t size, int minSide, QString& reason) {
    // Both icons are required: a null pointer or zero size refuses the action.
    if (!bytes || size == 0) {
        reason = QStringLiteral("нет значка %1×%1").arg(minSide);
        return std::nullopt;
    }
    if (size > kMaxPluginIconBytes) {
        reason = QStringLiteral("значок %1×%1 больше %2 байт").arg(minSide).arg(kMaxPluginIconBytes);
        return std::nullopt;
    }
    // fromRawData does not copy, so the plug-in's bytes must stay valid until the image is decoded
    // below.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The PNG reader is forced; other content fails instead of being taken as another format.
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so the dimensions are checked before any pixel buffer is
    // allocated.
    const QSize claimed = reader.size();
    if (!claimed.isValid()) {
        reason = QStringLiteral("значок %1×%1 не является изображением PNG").arg(minSide);
        return std::nullopt;
    }
    const auto fits = [&](QSize s) {
        return s.width() >= minSide && s.height() >= minSide && s.width() <= kMaxPluginIconSide &&
               s.height() <= kMaxPluginIconSide;
    };
    if (!fits(claimed)) {
        reason = QStringLiteral("значок %1×%1 имеет размер %2×%3 (допустимо от %1 до %4 точек)")
                     .arg(minSide)
                     .arg(claimed.width())
                     .arg(claimed.height())
                     .arg(kMaxPluginIconSide);
        return std::nullopt;
    }
    const QImage image = reader.read();
    // Checked again on the decoded image, in case its size differs from what the header claimed.
    if (image.isNull() || !fits(image.size())) {
        reason = QStringLiteral("значок %1×%1 не читается: %2").arg(minSide).arg(reader.errorString());
        return std::nullopt;
    }
    return FitIcon(image, minSide);
}

std::optional<TPluginAction> ReadPluginAction(const TVisualDescription* action, QString& reason) {
    if (!action) {
        reason = QStringLiteral("нет описания действия");
        return std::nullopt;
    }
    // The Id is copied as given; the host later passes it back to Execute.
    TPluginAction copy;
    copy.Id = action->Id;
    std::optional<QString> caption = ReadCaption(action->Caption, reason);
    if (!caption)
        return std::nullopt;
    copy.Caption = std::move(*caption);
    std::optional<QImage> large =
        DecodePluginIcon(action->LargeIcon, action->LargeIconSize, PROJECT_LARGE_ICON_SIDE, reason);
    if (!large)
        return std::nullopt;
    std::optional<QImage> small =
        DecodePluginIcon(action->SmallIcon, action->SmallIconSize, PROJECT_SMALL_ICON_SIDE, reason);
    if (!small)
        return std::nullopt;
    copy.LargeIcon = std::move(*large);
    copy.SmallIcon = std::move(*small);
    return copy;
}

// ------------------------------------------------------------------ the list

TPluginActionList::TPluginActionList() {
    // One static table serves every list; the callback recovers its list because Base is the first
    // member of TObject, so the interface pointer is the TObject's address.
    static const IProjectActionListVtbl table = {
        [](IProjectActionList* self, const TVisualDescription* action) -> int32_t {
            return reinterpret_cast<TObject*>(self)->Owner->Add(action);
        },
    };
    object_.Base.Vtbl = &table;
    object_.Owner = this;
}

int32_t TPluginActionList::Add(const TVisualDescription* action) {
    std::lock_guard lock(mutex_);
    // Once refused, the list stays refused and empty: later Adds return -1 without looking at the
    // action.
    if (closed_ || !refusal_.isEmpty())
        return -1;
    const auto refuse = [&](const QString& reason) {
        // The number is the failing action's 1-based position: with three actions taken, a bad
        // fourth is reported as №4.
        refusal_ = QStringLiteral("действие №%1: %2").arg(actions_.size() + 1).arg(reason);
        actions_.clear();
        return -1;
    };
    // The 257th Add is refused, and the 256 actions taken before it are dropped with it.
    if (actions_.size() >= kMaxPluginActions)
        return refuse(QStringLiteral("больше %1 действий").arg(kMaxPluginActions));
    QString reason;
    std::optional<TPluginAction> copy = ReadPluginAction(action, reason);
    if (!copy)
        return refuse(reason);
    actions_.push_back(std::move(*copy));
    return 0;
}

void TPluginActionList::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

QString TPluginActionList::Refusal() const {
    std::lock_guard lock(mutex_);
    return refusal_;
}

std::vector<TPluginAction> TPluginActionList::TakeActions() {
    std::lock_guard lock(mutex_);
    return std::move(actions_);
}
