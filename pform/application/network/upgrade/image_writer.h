// Putting a downloaded image into its flash section, and recording it in the environment.
#pragma once

#include <string_view>

#include "pform/application/network/upgrade/image_file.h"

namespace orv {

/// Checks the file, and only then erases, programs and reads back. An application goes to the bank
/// that is not running. The image's settings change last, so a failure or a power cut before that
/// leaves IMAGE_INDEX on the old bank. Returns 1 when the image is written and recorded.
int upgrade_image_write_flash(const ImageFile& file, std::string_view path, ImageType type,
                              UpgradeManner manner);

/// Tells the auto-upload client, if the upgrade has one.
void report_upload_progress(UpgradeManner manner, int percent);

/// Says that an image is too big for any place that it could go.
void refuse_oversized_image();

}  // namespace orv
