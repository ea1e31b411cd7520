// Command numbers of the edit areas' context menu. The first five are the
// window messages of the same number (undo, cut, copy, paste, clear); the
// others are the areas' own commands.
#pragma once

namespace quillon::EditCommand {

inline constexpr int Undo = 199;
inline constexpr int Cut = 768;
inline constexpr int Copy = 769;
inline constexpr int Paste = 770;
inline constexpr int Clear = 771;
inline constexpr int SelectAll = 29696;
inline constexpr int PasteDec = 29697;
inline constexpr int PasteHex = 29698;

} // namespace quillon::EditCommand
