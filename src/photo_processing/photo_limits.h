#pragma once

// Raises the process-wide limit of QImageReader so that photos of 100 megapixels and more load
// everywhere alike: the photo list, the before view and the watermark editor. Called once at
// start; calling it again does no harm and never lowers a higher limit.
void allow_large_photos();
