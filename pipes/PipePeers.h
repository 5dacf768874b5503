// Who may be at the other end of a channel. Abstract socket names can be
// taken by any local account, so both ends look at their peer's credentials
// (SO_PEERCRED): the same user only, unless TUBELINK_PEERS names more users
// or groups.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>

namespace tubelink {

class TTrustedPeers {
public:
    // Our own user and the names of the list (users and groups, separated by
    // commas or blanks). Names that are neither are reported on standard
    // error and ignored.
    explicit TTrustedPeers(const char* names);

    bool Trusts(uid_t uid, gid_t gid) const;
    // The peer of a connected socket; false also when its credentials cannot
    // be read.
    bool TrustsPeerOf(int fd) const;

private:
    void Add(const std::string& name);

    std::set<uid_t> users_;
    std::set<gid_t> groups_;
};

}  // namespace tubelink
