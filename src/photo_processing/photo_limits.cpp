#include "photo_processing/photo_limits.h"

#include <QtGui/QImageReader>

namespace {

// Room for photos of 100 megapixels and more, also when they decode to 16 bits per channel.
constexpr int kPhotoAllocationLimitMb = 1024;

} // namespace

void allow_large_photos()
{
    // Zero means no limit at all; keep it.
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < kPhotoAllocationLimitMb)
        QImageReader::setAllocationLimit(kPhotoAllocationLimitMb);
}
