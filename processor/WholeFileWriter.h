#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <sys/types.h>

// Puts whole files on the disk, and keeps the rule of everything the plug-in
// and its tools store: only a regular file is read, replaced or set aside,
// the one a path finally names once its links are followed; nothing is
// deleted but the writer's own temporary and staging names, and only what
// the user the process runs as owns; nothing is written into a file the
// writer did not create; and a new file takes the old one's place only once
// it is on the disk.
//
// A file is written through a hidden temporary file with a short name of its
// own in the target's folder, held by this process until it has taken the
// target's place, so that a failed write leaves the old file as it was and a
// clean-up never takes a file that a living process is writing. A link stays
// a link, and a replaced file keeps its permission bits. Knows nothing of the
// framework, so that the plug-in and the tools share it.
struct WholeFileWriter
{
    enum class Kind
    {
        nothing,     // nothing there yet: a file may be created
        regularFile, // the only kind that is read, replaced or set aside
        other        // a folder, FIFO, device or socket: left as it is
    };

    // What a path finally names: every link on the way resolved, the file's
    // own links too, even when the last one leads nowhere yet.
    struct Target
    {
        std::filesystem::path path;
        Kind kind = Kind::nothing;
        mode_t mode = 0; // the type and permission bits of what is there
        dev_t device = 0;
        ino_t inode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        // False for another user's regular file or FIFO in a folder that
        // anyone may write into, with the sticky bit (as /tmp), unless the
        // folder is theirs: the system protects it from being opened for
        // writing there, and it is neither written through nor replaced.
        bool writable = true;
        // The descriptor of this process that the path names (/dev/stdout,
        // /dev/fd/N, /proc/self/fd/N), of the kind "other"; -1 for none.
        int descriptor = -1;
    };

    // An error when a folder on the way is missing or cannot be looked into,
    // or the links go round in a circle. Every link on the way, to a folder
    // or to the file, is followed only where the system would follow it when
    // it protects links: not one of another user's in a folder that anyone
    // may write into, with the sticky bit, unless that user owns the folder.
    // The rule holds whatever the system's own settings for it. A path that
    // names an open descriptor of the process is not followed further.
    static std::error_code whatStandsAt (const std::filesystem::path& file, Target& target);

    // Makes the folder and those missing on the way to it, reached as
    // whatStandsAt reaches them. An error when something else is there, or a
    // link on the way is not followed.
    static std::error_code createFolders (const std::filesystem::path& folder);

    // Opens a path that whatStandsAt resolved, refusing any link that has
    // come on its way since, so that what was looked at is what is opened.
    static int openWithoutLinks (const std::filesystem::path& path, int flags, mode_t mode = 0);

    // Reads the whole regular file that the path finally names through one
    // opening, checked to be of that file, so that nothing else is read nor
    // waited on; the target is what was read. no_such_file_or_directory when
    // nothing is there, file_too_large when it holds more than maxBytes, and
    // the system's error when it cannot be opened or read.
    static std::error_code readRegular (const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                                        Target& target);

    // Replaces the regular file that the path finally names, keeping its
    // owner where the process may give it one, or creates it (with the given
    // permission bits, else the usual ones), synced to the
    // disk before it takes the old file's place; then clears the temporary
    // files that writes killed before they were done left in its folder. The
    // system's error when it could not be written; anything but a regular
    // file there is refused, and so is a file that is not writable.
    static std::error_code replace (const std::filesystem::path& file, const void* data, std::size_t size,
                                    std::optional<mode_t> permissionsOfNew = std::nullopt);

    // A new file with all of the bytes in it, or none at all, named relative
    // to an open folder, so that nothing is made once that folder is gone; an
    // error when the name is taken. Not synced: for files in a folder nobody
    // else reads yet, whose file system is synced once before the folder is
    // used.
    static std::error_code createNewIn (int folder, const std::filesystem::path& name, const void* data,
                                        std::size_t size);

    // Writes every byte to an open file, through short writes and interruptions.
    static std::error_code writeAll (int handle, const void* data, std::size_t size);

    // Renames without ever replacing what stands at the new name, even an
    // empty folder; an error when something is there.
    static std::error_code moveWithoutReplacing (const std::filesystem::path& from, const std::filesystem::path& to);

    // Locks what the handle has open, a file or a folder this process made
    // under a name of the writer's own, and checks that the name still names
    // it. Held until the handle is closed. Another process holding it gives
    // operation_would_block; a name that has gone or names something else
    // gives no_such_file_or_directory; any other error means the file system
    // has no such locks, and nothing will be removed from under the caller.
    static std::error_code holdExclusively (int handle, const std::filesystem::path& name);

    // Whether the name, its last link not followed, still names the file or
    // folder that the handle has open.
    static bool namesOpened (const std::filesystem::path& name, int handle);

    // Removes a file or folder of the writer's own names that nobody holds:
    // what a process killed while it worked there left behind.
    static void removeIfAbandoned (const std::filesystem::path& path);

    // Removes a file, or a folder with what it holds, of the user the process
    // runs as: an entry of someone else's stays, and so does all inside it.
    // Everything is done relative to the folders as they were first opened,
    // so that a folder renamed or a link put in its place meanwhile leads
    // nowhere else.
    // Nothing is removed from a folder that is not the user's alone, where
    // any of the user's files could have been given the writer's names. It
    // is the user's alone when the user or root owns it and it has the
    // sticky bit, or else nobody but its owner and group may write into it,
    // and a group that may is the user's primary group.
    static void removeOwn (const std::filesystem::path& path);
};
