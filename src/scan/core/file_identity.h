// Which file a status names: one device and inode are one file, under any name or link.
#pragma once
#include <cstddef>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.Device == b.Device && a.Inode == b.Inode;
}
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }

struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const
    {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.Inode) * 31 + id.Device);
    }
};

inline FileIdentity IdentityOfStatus(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino}; }
