/*
 * One process-wide settings object, made on first use; reset() assigns fresh defaults over it.
 */
#include "shell/ShellSettings.h"

ShellSettings& ShellSettings::shared() {
    static ShellSettings settings;
    return settings;
}

void ShellSettings::reset() {
    shared() = ShellSettings{};
}
