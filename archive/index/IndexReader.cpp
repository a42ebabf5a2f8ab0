#include "IndexReader.h"

#include "Errors.h"
#include "Messages.h"
#include "StrmHelper.h"
#include "TFileStream.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

constexpr std::size_t HeaderTagSize = 4;
// Per record: four values before the data offset and one after the sizes that nothing uses.
constexpr std::int64_t LeadingSkip = 4;
constexpr int LeadingSkipCount = 4;
constexpr std::int64_t TrailingSkip = 4;
constexpr std::size_t RecordSize = 36;
constexpr std::size_t OffsetField = 16;
constexpr std::size_t CompressedSizeField = 24;
constexpr std::size_t OriginalSizeField = 28;

void ExpectTag(TFileStream& stream, const char (&tag)[HeaderTagSize + 1]) {
    std::array<char, HeaderTagSize> bytes{};
    stream.ReadBuffer(bytes.data(), bytes.size());
    if (!std::equal(bytes.begin(), bytes.end(), tag))
        throw EFormatError(Messages::UnknownId);
}

// Room for count entries; returns the count.
std::size_t ReserveEntries(TFileDataArray& files, std::int32_t count, std::uint64_t memoryBudget) {
    if (count < 0)
        throw ERangeError(Messages::RangeCheckError);
    if (IndexMemoryCost(static_cast<std::uint64_t>(count)) > memoryBudget)
        throw EOutOfMemory();
    try {
        files.Reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    return static_cast<std::size_t>(count);
}

// Field by field, each stored as soon as it is read: a record cut short keeps what it holds.
void ReadRecordByFields(TFileStream& stream, TFileExtent& entry) {
    for (int i = 0; i < LeadingSkipCount; ++i)
        stream.Seek(LeadingSkip, TSeekOrigin::Current);
    entry.Offset = ReadInt64(stream);
    entry.CompressedSize = ReadInt32(stream);
    entry.OriginalSize = ReadInt32(stream);
    stream.Seek(TrailingSkip, TSeekOrigin::Current);
}

// Appends the records as they are read.
void ReadRecords(TFileStream& stream, TFileDataArray& files, std::size_t count) {
    AnsiString spare;
    for (std::size_t i = 0; i < count; ++i) {
        TFileExtent& entry = files.Add();
        // A whole record in the bytes read ahead is taken in one step.
        if (stream.Buffered() < RecordSize) {
            ReadRecordByFields(stream, entry);
            continue;
        }
        const char* record = stream.ReadInPlace(RecordSize, spare);
        entry.Offset = qFromLittleEndian<std::int64_t>(record + OffsetField);
        entry.CompressedSize = qFromLittleEndian<std::int32_t>(record + CompressedSizeField);
        entry.OriginalSize = qFromLittleEndian<std::int32_t>(record + OriginalSizeField);
    }
}

// The names take at most the bytes from the name table to the end of the file, less their
// lengths, in UTF-16 units: exact when the name table ends the file and the names are ASCII, as
// they usually are. A name table outside the file holds nothing.
std::size_t ExpectedNameUnits(const TFileStream& stream, std::size_t count) {
    const std::int64_t size = stream.Size();
    const std::int64_t position = stream.Position();
    if (position < 0 || position >= size)
        return 0;
    const auto left = static_cast<std::uint64_t>(size - position);
    return static_cast<std::size_t>(left - std::min<std::uint64_t>(left, 2 * std::uint64_t{count}));
}

// The names' text goes into the store that the entries already own, so the names read before a
// failure stay valid and listed. It may take what the entries leave of the memory budget.
void ReadNames(TFileStream& stream, TFileDataArray& files, std::uint64_t memoryBudget) {
    TNameStore& names = files.Names();
    names.Expect(ExpectedNameUnits(stream, files.Count()));
    names.Limit(memoryBudget - IndexMemoryCost(files.Count()));
    AnsiString spare;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const std::uint16_t length = ReadUInt16(stream);
        files.NameRef(i) = names.Append(ReadAnsiString(stream, length, spare).data(), length);
    }
}

} // namespace

std::uint64_t IndexMemoryCost(std::uint64_t count) {
    return count * (TFileDataArray::EntryBytes + sizeof(PFileData));
}

void ReadArchiveIndex(const QString& path, TFileDataArray& files, std::uint64_t memoryBudget) {
    TFileStream stream = TFileStream::OpenRead(path);
    ExpectTag(stream, "BTDX");
    if (ReadInt32(stream) != 1)
        throw EFormatError(Messages::UnsupportedVersion);
    ExpectTag(stream, "GNRL");
    const std::size_t count = ReserveEntries(files, ReadInt32(stream), memoryBudget);
    // Each entry is written once, as it is read; once the count is known, a failure leaves that
    // many entries, the ones not read zeroed.
    try {
        const std::int64_t nameTableOffset = ReadInt64(stream);
        ReadRecords(stream, files, count);
        stream.Seek(nameTableOffset, TSeekOrigin::Beginning);
        ReadNames(stream, files, memoryBudget);
    } catch (...) {
        files.Resize(count); // inside the room reserved: nothing to allocate, nothing to fail
        throw;
    }
}
