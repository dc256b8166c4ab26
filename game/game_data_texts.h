#pragma once
// The edition's texts and names that the game-data loader shows or searches.

enum { TEXT_LOAD_FAILED, TEXT_TABLE_MISSING, TEXT_BUTTON_TABLE_FAILED };

// The message text (edition code page); TEXT_TABLE_MISSING holds one %s for the member name.
const char* GameDataText(int id);
// The update archives' base names, searched in this order before "Config"; NULL-terminated.
const char* const* GameDataUpdateArchives();
