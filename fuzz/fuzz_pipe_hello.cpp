// The first bytes a client takes from a server it does not know: the hello,
// and the pipe names that become socket addresses. A hello is accepted only
// in its one exact form, and an address only from a valid name that fits.
#include "PipeWire.h"

#include <sys/un.h>

#include <cstdlib>
#include <string>

using namespace tubelink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto bufferSize = ParseHello(data, size)) {
        const auto again = MakeHello(*bufferSize);
        if (size != kHelloSize || !std::equal(again.begin(), again.end(), data) || *bufferSize < 1 ||
            *bufferSize > kMaxBufferSize)
            std::abort();
    }
    const std::string name(reinterpret_cast<const char*>(data), size);  // may hold a NUL: the name ends there
    if (const auto address = AddressName(name.c_str())) {
        sockaddr_un socketAddress;
        const unsigned length = FillAddress(*address, socketAddress);
        if (address->size() > sizeof(socketAddress.sun_path) - 1 || address->find('\0') != std::string::npos ||
            length != offsetof(sockaddr_un, sun_path) + 1 + address->size())
            std::abort();
        for (const char c : *address)
            if (c >= 'A' && c <= 'Z')
                std::abort();  // names are case-insensitive
    }
    return 0;
}
