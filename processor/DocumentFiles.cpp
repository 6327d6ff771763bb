#include "DocumentFiles.h"

#include "DocumentCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

namespace fs = std::filesystem;

std::error_code lastSystemError()
{
    return { errno, std::generic_category() };
}

std::error_code writeAll (int file, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (file, data, size);
        if (written > 0)
        {
            data += written;
            size -= (size_t) written;
        }
        else if (written == 0)
            return std::make_error_code (std::errc::io_error);
        else if (errno != EINTR)
            return lastSystemError();
    }
    return {};
}

enum class Flush
{
    toDisk,
    whenTheSystemWants
};

// A new file with all of the bytes in it, or none at all.
std::error_code writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes, Flush flush)
{
    const auto path = file.getFullPathName();
    const int handle = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (handle < 0)
        return lastSystemError();

    auto error = writeAll (handle, static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (! error && flush == Flush::toDisk && ::fsync (handle) != 0)
        error = lastSystemError();
    if (::close (handle) != 0 && ! error)
        error = lastSystemError();
    if (error)
        ::unlink (path.toRawUTF8());
    return error;
}

juce::MemoryBlock documentBytes (const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    text.writeText (document.toString(), false, false, "\n");
    return text.getMemoryBlock();
}

enum class Existing
{
    replace,
    keep
};

// Writes into a hidden file of a short name of its own beside the target,
// so that the target's name may be as long as the file system allows, then
// puts it in the target's place.
std::error_code writeThroughTemporaryFile (const juce::MemoryBlock& bytes, const juce::File& file, Existing existing,
                                           Flush flush)
{
    const auto folder = file.getParentDirectory();
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary =
            folder.getChildFile (".kiv-" + juce::String::toHexString (juce::Random().nextInt()) + ".tmp");
        auto error = writeNewFile (temporary, bytes, flush);
        if (error == std::errc::file_exists)
            continue;
        if (error)
            return error;

        if (existing == Existing::replace)
            error = ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0
                        ? std::error_code()
                        : lastSystemError();
        else
            error = DocumentFiles::moveWithoutReplacing (temporary, file);
        if (error)
            temporary.deleteFile();
        return error;
    }
    // Names that others keep taking: not a file that is there already.
    return std::make_error_code (std::errc::resource_unavailable_try_again);
}
} // namespace

std::unique_ptr<juce::XmlElement> DocumentFiles::parseDocument (const char* utf8, size_t size)
{
    if (! DocumentCheck::isReadable (utf8, size))
        return {};
    return juce::XmlDocument::parse (juce::String::fromUTF8 (utf8, (int) size));
}

std::unique_ptr<juce::XmlElement> DocumentFiles::parseBinaryDocument (const void* data, int sizeInBytes)
{
    // Magic number, text length, then the UTF-8 text.
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto magic = juce::ByteOrder::littleEndianInt (data);
    const auto length =
        std::min ((int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)), sizeInBytes - 8);
    if (magic != binaryMagic || length <= 0)
        return {};
    const auto* text = static_cast<const char*> (data) + 8;
    // The text ends at its terminator, if it has one within the length.
    return parseDocument (text, strnlen (text, (size_t) length));
}

bool DocumentFiles::readBounded (const juce::File& file, juce::MemoryBlock& data)
{
    return readBounded (file, data, DocumentCheck::maxBytes);
}

bool DocumentFiles::readBounded (const juce::File& file, juce::MemoryBlock& data, size_t maxBytes)
{
    // Only regular files, and never more than the limit: a pipe or a
    // device named like a document must not stall or flood the reader. What
    // cannot be looked at (a folder that may not be entered, a link to itself)
    // is unreadable.
    std::error_code error;
    if (! fs::is_regular_file (file.getFullPathName().toStdString(), error))
        return false;
    juce::FileInputStream stream (file);
    return stream.openedOk() && (size_t) stream.readIntoMemoryBlock (data, (juce::int64) maxBytes + 1) <= maxBytes;
}

std::unique_ptr<juce::XmlElement> DocumentFiles::readDocumentFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readBounded (file, data))
        return {};
    return parseDocument (static_cast<const char*> (data.getData()), data.getSize());
}

bool DocumentFiles::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    return ! writeThroughTemporaryFile (documentBytes (document), file, Existing::replace, Flush::toDisk);
}

std::error_code DocumentFiles::writeMissingDocument (const juce::XmlElement& document, const juce::File& file)
{
    const auto error =
        writeThroughTemporaryFile (documentBytes (document), file, Existing::keep, Flush::whenTheSystemWants);
    return error == std::errc::file_exists ? std::error_code() : error;
}

std::error_code DocumentFiles::writeNewDocument (const juce::XmlElement& document, const juce::File& file)
{
    return writeNewFile (file, documentBytes (document), Flush::whenTheSystemWants);
}

std::error_code DocumentFiles::moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName();
    const auto target = to.getFullPathName();
    if (::renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, target.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return lastSystemError();

    // A file system that cannot rename without replacing can still link.
    if (::link (source.toRawUTF8(), target.toRawUTF8()) != 0)
        return lastSystemError();
    ::unlink (source.toRawUTF8());
    return {};
}

juce::File DocumentFiles::folderInside (const juce::File& folder, const juce::String& subPath)
{
    const fs::path base = fs::path (folder.getFullPathName().toStdString()).lexically_normal();
    const fs::path target = (base / subPath.toStdString()).lexically_normal();
    const auto relative = target.lexically_relative (base);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return juce::File (juce::String (target.string()));
}
