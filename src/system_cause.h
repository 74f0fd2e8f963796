#pragma once

#include <QtCore/QString>

// The usual causes of a failed file call in the user's language. Console lines keep the system's
// own English text; whatever a user reads goes through here.

// What the failed call was doing, where that changes the words ("no right to write" against
// "no access").
enum class CauseUse { Access, Writing };

// The Russian text of a usual system error code (errno; on Windows, GetLastError); empty for
// any other code.
QString russian_cause(int code, CauseUse use = CauseUse::Access);

// `code`'s Russian text, else the system's own `system_text`.
QString cause_text(int code, const QString &system_text, CauseUse use = CauseUse::Access);

// `text` with a usual cause that ends it in the system's English ("…: No space left on device",
// as ffmpeg and Qt write it) put in Russian; any other text as it is.
QString with_russian_cause(const QString &text, CauseUse use = CauseUse::Access);
