// The button pictures compiled into the program, and their decoding into pixbufs.
#pragma once
#include <cstddef>
#include <gtk/gtk.h>

extern const unsigned char HelpButtonPng[];
extern const size_t HelpButtonPngSize;
extern const unsigned char AboutButtonPng[];
extern const size_t AboutButtonPngSize;
extern const unsigned char LinkTogglePng[];
extern const size_t LinkTogglePngSize;

// A new pixbuf owning its pixels, or null when the bytes are no picture.
GdkPixbuf* DecodeEmbeddedPicture(const unsigned char* png, size_t size);
