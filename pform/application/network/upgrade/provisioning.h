// The three provisioning files, which say where the images are and which of them to fetch.
#pragma once

#include <string_view>

namespace orv {

enum class ProvisioningFile {
  load_file,  ///< "loadrun.ini" names the project directory.
  path_file,  ///< "orvpath.ini" names each model's upgrade directory.
  file_list,  ///< "orvfile.ini" names the images.
};

enum class ConfigResult { bad_parameter, not_fetched, fetched };

/// Fetches a file and stores the values of its tags in `upgrade_param`. One that is missing, or
/// longer than 1023 bytes, changes nothing. A value of more than 199 characters counts as empty.
ConfigResult config_download(std::string_view server, std::string_view path, ProvisioningFile kind);

}  // namespace orv
