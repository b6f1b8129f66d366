// Searching the icon list by name, and selecting the row found.
#pragma once
#include <string>

// searchText is the search entry's text as UTF-8. It is matched against the names as shown,
// in its own shown form, so a character that the list draws as "<U+202E>" is found
// both by typing what the list shows and by pasting the character itself.
// takeBack: the characters that the change being searched for inserted in one go before
// the cursor; a change that leaves no match loses them all, with one shake.
void SearchIconList(bool findNext, const std::string& searchText, int takeBack = 1);
void SelectIconRow(int row);
void ShakeMainWindow();
