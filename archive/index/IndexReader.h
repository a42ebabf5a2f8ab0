#pragma once

#include "MemoryBudget.h"
#include "TFileDataArray.h"

#include <QString>
#include <cstdint>
#include <vector>

// Reads the index of the archive at path into files, which must be empty. The file is read from
// its header through its records to its name table, field by field, and is closed before
// returning, on every path.
//
// What files holds when this throws:
// - empty, when the failure comes before the entry count is known;
// - the full entry count, when it comes later: the entries before the failure point filled, the
//   rest zeroed with empty names; the names read before it stay in files' own store.
//
// Throws:
// - EOpenError  "ファイル %s は開けません。 %s ": the file cannot be opened, or is a folder;
// - EFormatError "Error: Unknown ID": the magic is not "BTDX" or the type tag is not "GNRL";
// - EFormatError "Error: Unsupported version": the version is not 1;
// - EReadError  "ストリームからの読み取りエラー": the file ends before a field (header, records, names);
// - ERangeError "範囲チェックエラー": a negative entry count;
// - EOutOfMemory "メモリが足りません": the entries (and the filtered view they imply) need more than
//   memoryBudget bytes (by default, what the machine and the process's control groups can give
//   now, less what the rest of the program needs), the names' text more than the
//   entries leave of it, or the entries or their names cannot be allocated.
void ReadArchiveIndex(const QString& path, TFileDataArray& files, std::uint64_t memoryBudget = IndexMemoryBudget());

// The memory that an index of count entries takes: the entries' arrays and a full filtered view.
std::uint64_t IndexMemoryCost(std::uint64_t count);
