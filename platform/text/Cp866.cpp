#include "Cp866.h"

#include <iconv.h>

#include <stdexcept>

namespace {

// One conversion with a fresh descriptor: conversions are rare (table rows),
// and a descriptor of our own keeps this safe from any thread.
std::optional<QByteArray> Convert(const char* to, const char* from, const QByteArray& input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert between CP866 and UTF-8");
    QByteArray output(input.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || result > 0)  // > 0: characters replaced irreversibly
        return std::nullopt;
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

}  // namespace

QString DecodeCp866(const QByteArray& bytes) {
    return QString::fromUtf8(Convert("UTF-8", "CP866", bytes).value_or(QByteArray()));
}

std::optional<QByteArray> EncodeCp866(const QString& text) { return Convert("CP866", "UTF-8", text.toUtf8()); }
