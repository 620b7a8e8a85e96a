#pragma once

#include "host/HostedPlugin.h"

namespace tarnovela::host {

bool hasDisplay();

/// Shows the plug-in's editor with a voice looping through it, until the window is closed.
void audition(HostedPlugin& plugin);

} // namespace tarnovela::host
