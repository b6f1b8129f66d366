// A program text as a zero-terminated UTF-8 block for toolkit calls that take UTF-8.
#pragma once

// Takes every byte as one ISO-8859-1 character. The block is malloc'd, stored in
// App.Utf8Buffer too, and released by the caller right after the call that needed it.
char* ToUtf8Buffer(const char* text);
// Frees a block of ToUtf8Buffer; App.Utf8Buffer no longer points at it.
void ReleaseUtf8Buffer(char* block);
