#pragma once

#include <string>
#include <string_view>

// Every text the program shows to the user beyond its window's layout (whose caption, label and
// menu item are the layout's own), in one place, so that each exists exactly once; the log says
// what the error box would.
namespace Messages {

inline constexpr std::string_view UnknownId = "Error: Unknown ID";
inline constexpr std::string_view UnsupportedVersion = "Error: Unsupported version";
inline constexpr std::string_view StreamReadError = "ストリームからの読み取りエラー";
inline constexpr std::string_view StreamWriteError = "ストリームへの書き込みエラー";
inline constexpr std::string_view RangeCheckError = "範囲チェックエラー";
inline constexpr std::string_view OutOfMemory = "メモリが足りません";
inline constexpr std::string_view ArgumentOutOfRange = "引数が範囲外です";
// A failure that carries no message of its own.
inline constexpr std::string_view UnknownError = "Unknown error";

// The list's column captions, left to right.
inline constexpr std::string_view FileNameColumn = "FileName";
inline constexpr std::string_view OffsetColumn = "Offset";
inline constexpr std::string_view CompressedSizeColumn = "CompressedSize";
inline constexpr std::string_view OriginalSizeColumn = "OriginalSize";
// The save dialog's one file type.
inline constexpr std::string_view AllFilesType = "すべてのファイル";
// The search box's clear button, as a screen reader names it.
inline constexpr std::string_view ClearButton = "Clear";
// The progress of a long save: the dialog's title, how much is written out of how much (each a size
// as a person reads it), and its button.
inline constexpr std::string_view SaveProgressTitle = "Saving";
inline constexpr std::string_view WrittenOfTotal = "%1 of %2";
inline constexpr std::string_view CancelButton = "Cancel";

// Each fixed message above, for checks that must hold for all of them.
inline constexpr std::string_view Fixed[] = {UnknownId,       UnsupportedVersion, StreamReadError,    StreamWriteError,
                                             RangeCheckError, OutOfMemory,        ArgumentOutOfRange, UnknownError};

// A file that cannot be opened for reading: the full path, then the system's text for the cause.
std::string CannotOpen(std::string_view fullPath, std::string_view reason);

// A file that cannot be created for writing: the full path, then the system's text for the cause.
std::string CannotCreate(std::string_view fullPath, std::string_view reason);

// A partly written file, left by a cancelled save, that cannot be removed: the full path, then the
// system's text for the cause.
std::string CannotRemove(std::string_view fullPath, std::string_view reason);

} // namespace Messages
