# The application module: a shared library staged as data/app.so, which the engine
# loads and enters through kdsAppMain.
add_library(app SHARED main.cpp)
set_target_properties(app PROPERTIES
  PREFIX ""
  OUTPUT_NAME app
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${KDS_STAGE_DATA_DIR}
  BUILD_RPATH "$ORIGIN/.."
  CXX_VISIBILITY_PRESET hidden)
target_link_libraries(app PRIVATE kds_app_lib Qt6::Quick)

qt_add_qml_module(app
  URI Kds.App
  VERSION 1.0
  NO_PLUGIN
  QML_FILES Main.qml)

# The assets travel beside the module as data/app_assets.
add_custom_target(app_assets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KDS_STAGE_ASSETS_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/assets ${KDS_STAGE_ASSETS_DIR}/assets
  COMMENT "Staging the application's assets")
add_dependencies(app app_assets)
