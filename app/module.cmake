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
target_link_libraries(app PRIVATE kds_app_lib kds_app_qml kds_auth_qml kds_widgets_qml kds_orders_qml kds_dashboard_qml Qt6::Quick)

# The Inter fonts come from the system's fonts-inter package at build time (the tree keeps
# only their licence text); these are the weights the views use: 400, 500, 600, 700, 900.
set(KDS_INTER_FONT_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder holding the Inter font files")
set(kds_inter_fonts)
foreach(weight Regular Medium SemiBold Bold Black)
  set(kds_font ${KDS_INTER_FONT_DIR}/Inter-${weight}.otf)
  if(NOT EXISTS ${kds_font})
    message(FATAL_ERROR "${kds_font} is missing: install fonts-inter (scripts/setup-deps) or set KDS_INTER_FONT_DIR")
  endif()
  list(APPEND kds_inter_fonts ${kds_font})
endforeach()

# The assets travel beside the module as data/app_assets.
add_custom_target(app_assets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KDS_STAGE_ASSETS_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/assets ${KDS_STAGE_ASSETS_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KDS_STAGE_ASSETS_DIR}/assets/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kds_inter_fonts} ${KDS_STAGE_ASSETS_DIR}/assets/fonts
  COMMENT "Staging the application's assets")
add_dependencies(app app_assets)
