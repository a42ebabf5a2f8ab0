#pragma once

class TImageList;

// Adds the search box's clear-button images: 0, a light grey disc with a dark grey cross; 1, the
// same disc with a white cross (shown while the pointer is over the button or it is held down).
void AddClearButtonImages(TImageList& Images);
