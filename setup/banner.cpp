#include "setup/banner.h"

#include "platform/services.h"

namespace setup {

// Placeholder until the traced emblem and its scene are drawn: waits for the key only.
void showBanner(kit::Program& p, BannerForm) { platform::readKey(p); }

}  // namespace setup
