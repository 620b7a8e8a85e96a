/*
 * Supplies the argument-free constructor that the framework's start macro needs, with addresses
 * from build-time macros.
 */
#include "Hub/HubApplication.h"

namespace tarnovela::hub {

struct ShippedHub final : HubApplication {
    ShippedHub() : HubApplication({TARNOVELA_SITE_URL, TARNOVELA_DOWNLOAD_HOST_URL, TARNOVELA_SUPPORT_EMAIL}) {}
};

} // namespace tarnovela::hub

START_JUCE_APPLICATION(tarnovela::hub::ShippedHub)
