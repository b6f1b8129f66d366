// The themes an audited folder holds or lies in, and what each walked folder is to lookup.
#pragma once
#include "audit/core/index_rules.h"
#include "audit/core/toolkit_lookup.h"
#include "scan/core/walker.h"

#include <fcntl.h>
#include <string>
#include <unordered_map>
#include <vector>

// A folder holding index.theme, at or below the audited folder or the nearest above it.
struct AuditTheme {
    std::string Folder;          // ends with '/': the audited folder's own spelling for one at or
                                 // below it, the absolute path for the one above it
    bool Inside = true;          // its index.theme and cache lie inside the audited folder
    std::string Prefix;          // where its files start among the walked paths (Folder, or
                                 // the audited folder for the theme above it)
    std::string PrefixRelative;  // Prefix below Folder, with '/' ("" when Prefix is Folder)
    int ReadError = 0;           // errno of reading index.theme; 0 when read
    ThemeRules Rules;
    std::unordered_map<std::string, size_t> Listed;   // folder name → Rules.Folders index
    LookupOrder Order;           // how each toolkit meets Rules.Folders
};

// What one walked folder is to lookup.
struct FolderPlace {
    int Theme = -1;              // index in ThemeLayout::Themes; -1 outside every theme
    std::string Relative;        // below the theme's folder, without a trailing '/'
    const ListedFolder* Listed = nullptr;   // its entry in Directories, when listed
};

struct ThemeLayout {
    std::vector<AuditTheme> Themes;
    std::unordered_map<std::string, FolderPlace> Places;   // by FolderPath of the walk
};

// Finds the themes of an audit of start (the audited folder as given, ending with '/';
// absolute its lexical absolute path without a trailing '/'): the folders of
// themeFolders (walked FolderPaths that hold index.theme) and the nearest folder above
// start that holds one. Reads each index.theme, those at or below start relative to
// startFd (start held open) where given, so at any depth.
void FindThemes(const std::string& start, const std::string& absolute,
                const std::vector<std::string>& themeFolders, ThemeLayout& layout, int startFd = AT_FDCWD);
// The themes of the folders entries lie in, found by looking for index.theme in each of
// their folders up to start (held open as startFd where given), for a walk that did not
// record the index files.
std::vector<std::string> ThemeFoldersAbove(const IconEntries& entries, const std::string& start,
                                           int startFd = AT_FDCWD);
// Places every folder of entries.
void PlaceFolders(const IconEntries& entries, ThemeLayout& layout);
// The themes by where their files start among the walked paths.
using ThemePrefixes = std::unordered_map<std::string, int>;
ThemePrefixes ThemePrefixesOf(const ThemeLayout& layout);
// The place of a folder of the walk's spelling (ending with '/') known to lie in the theme
// (-1: in none), below its Prefix, without keeping it.
FolderPlace PlaceInTheme(const ThemeLayout& layout, int themeIndex, const std::string& folderPath);
// The walk's spelling of a listed folder of the theme, ending with '/'; "" when the folder
// lies outside the walked folder.
std::string WalkedPathOf(const AuditTheme& theme, const ListedFolder& folder);
// The place of a walked folder (PlaceFolders has seen it); nullptr when it has none.
const FolderPlace* PlaceOf(const ThemeLayout& layout, const std::string& folderPath);
// The sides a folder of a theme asks for when index.theme lists it; High 0 when the
// folder's name decides.
SideRange ListedSides(const ThemeLayout* layout, const std::string& folderPath);
