/*
 * Builds a set of trusted user and group ids and checks a connected socket's peer against it. The
 * constructor trusts the effective user, then splits the list on commas, spaces, tabs and its end,
 * skipping empty pieces. Each name is looked up both as a user and as a group, so one name can add
 * both. A peer is trusted when its uid or its gid is in the sets.
 */
#include "PipePeers.h"

#include "PipeTrace.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace tubelink {

TTrustedPeers::TTrustedPeers(const char* names) {
    users_.insert(geteuid());
    if (!names)
        return;
    std::string name;
    for (const char* p = names;; ++p) {
        const char c = *p;
        if (c == '\0' || c == ',' || c == ' ' || c == '\t') {
            if (!name.empty())
                Add(name);
            name.clear();
            if (c == '\0')
                break;
        } else {
            name += c;
        }
    }
}

void TTrustedPeers::Add(const std::string& name) {
    // One buffer serves both reentrant look-ups; the group look-up may reuse it because only the
    // uid is kept from the user entry.
    std::vector<char> scratch(16384);
    bool known = false;
    passwd user{};
    passwd* userFound = nullptr;
    if (getpwnam_r(name.c_str(), &user, scratch.data(), scratch.size(), &userFound) == 0 && userFound) {
        users_.insert(userFound->pw_uid);
        known = true;
    }
    group grp{};
    group* groupFound = nullptr;
    if (getgrnam_r(name.c_str(), &grp, scratch.data(), scratch.size(), &groupFound) == 0 && groupFound) {
        groups_.insert(groupFound->gr_gid);
        known = true;
    }
    if (!known)
        std::fprintf(stderr, "tubelink: TUBELINK_PEERS names \"%s\", which is neither a user nor a group\n",
                     name.c_str());
}

bool TTrustedPeers::Trusts(uid_t uid, gid_t gid) const { return users_.count(uid) > 0 || groups_.count(gid) > 0; }

bool TTrustedPeers::TrustsPeerOf(int fd) const {
    ucred peer{};
    socklen_t size = sizeof peer;
    // A credentials struct of the wrong size is treated like a failed read, so the peer is
    // refused.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        qCDebug(lcPipes) << "peer refused: its user cannot be read";
        return false;
    }
    if (Trusts(peer.uid, peer.gid))
        return true;
    qCDebug(lcPipes) << "peer refused: user" << peer.uid << "and group" << peer.gid << "are not trusted";
    return false;
}

}  // namespace tubelink
