#ifndef SPX_TEST_PLUGIN_PATH_H
#define SPX_TEST_PLUGIN_PATH_H

#include <string>

// The built plug-in file of that name, as a host would load it.
inline std::string PluginPath(const std::string& name) {
  return std::string(SPX_MEX_DIR) + "/" + name + SPX_MEX_SUFFIX;
}

#endif
