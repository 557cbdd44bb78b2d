#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct mschmd_file;

// The container of a compiled HTML help file (.chm): its directory and the
// bytes of each object, uncompressed or in the LZX-compressed section. The
// directory is read with libmspack; every offset, length and field of the
// compressed section is checked against the file's real size before an
// object is read, so a damaged file gives missing objects, never a crash, a
// hang or an allocation beyond what the file holds.
class ChmArchive final
{
public:
    // No object larger than this (bytes) is read: no topic, picture or
    // sitemap comes near it, and it bounds what a compressed object built
    // to expand without end can take.
    static constexpr qint64 MaxObjectBytes = qint64(64) << 20;

    // path: a file of this machine. nullptr when it is not a regular file or
    // has no readable directory.
    static std::unique_ptr<ChmArchive> open(const QString &path);
    ~ChmArchive();
    ChmArchive(const ChmArchive &) = delete;
    ChmArchive &operator=(const ChmArchive &) = delete;

    // name: an object path ("/topics/a.htm"), compared without regard to case.
    bool contains(const QString &name) const;
    // The object's bytes; nothing when the file holds no such object or its
    // bytes cannot be read in full.
    std::optional<QByteArray> read(const QString &name) const;
    // The paths of the objects that are not the container's own, in
    // directory order.
    QStringList names() const { return m_names; }

private:
    struct System;
    struct CompressedSection;
    ChmArchive() = default;

    void indexDirectory();
    void checkCompressedSection();
    // Whether an object of the uncompressed section lies wholly inside the file.
    bool insideFile(const mschmd_file &entry) const;
    std::optional<QByteArray> readUncompressed(const mschmd_file &entry) const;
    std::optional<QByteArray> readCompressed(const mschmd_file &entry) const;
    bool readAt(qint64 offset, char *to, qint64 length) const;

    std::unique_ptr<System> m_system;
    QHash<QString, const mschmd_file *> m_entries; // by case-folded path
    QStringList m_names;
    std::unique_ptr<CompressedSection> m_compressed; // nullptr when that section cannot be read
};
