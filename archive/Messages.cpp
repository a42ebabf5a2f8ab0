#include "Messages.h"

namespace Messages {

std::string CannotOpen(std::string_view fullPath, std::string_view reason) {
    // The trailing space is part of the message as users know it.
    return "ファイル " + std::string(fullPath) + " は開けません。 " + std::string(reason) + " ";
}

std::string CannotCreate(std::string_view fullPath, std::string_view reason) {
    return "ファイル \"" + std::string(fullPath) + "\" を作成できません。" + std::string(reason);
}

std::string CannotRemove(std::string_view fullPath, std::string_view reason) {
    return "Error: Cannot remove " + std::string(fullPath) + ": " + std::string(reason);
}

} // namespace Messages
