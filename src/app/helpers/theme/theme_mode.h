#pragma once

// The two looks of the program. The user's choice is kept by ThemeCustomizer; the palettes and the
// toolkit's look are handed the mode when it changes.
enum class ThemeMode { light, dark };
