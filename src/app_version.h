#pragma once

// The one version text of the program: the update check, the About box and every usage event.
inline constexpr char APP_VERSION[] = "1.2.0";
