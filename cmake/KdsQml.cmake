# The display's QML modules: kds_qml_module() makes one, and makes qmllint check it in
# every build.
#
# What Qt 6.4's qmllint asks of the QML files, and what they do about it:
# - A presenter property is typed with the presenter's class (required property
#   TicketCardPresenter card), a state is compared with its enum (card.noteLayout ===
#   TicketCardPresenter.HeldBlock): an unknown name is then an error, as a string is not.
# - qmllint takes every id of a file read inside a delegate or a Component for an
#   unqualified name, as the component could be made elsewhere. A file whose components
#   are made only where they are declared (its delegates) says so with `pragma
#   ComponentBehavior: Bound`. Qt 6.4's Loader refuses to make a bound component, so a file
#   with Components that a Loader makes cannot; it keeps those Components (and the
#   delegates among them) in `// qmllint disable unqualified` blocks and reads what they
#   need of its presenter in properties outside them, where it is checked.

include_guard(GLOBAL)

# kds_qml_module(target URI uri [SOURCES file...] [IMPORTS module_target...]
#                [QML_FILES file...])
#
# Makes the QML module `uri` (version 1.0, no plugin, in the build's qml/ folder), as
# qt_add_qml_module does, backed by `target`: a static library of SOURCES over the
# application's library, made here, or a program that exists already (the screenshot
# tool). IMPORTS names the modules whose QML this one imports; the target links them. Two
# things are added that Qt 6.4 leaves to the project:
#
# - The module's type registration stays in every program that links it. A module's C++
#   types (its *_qml_types.h, foreign types of the application's library) are registered
#   by the function qmltyperegistrar writes into the library, which the engine calls when
#   QML first imports the module. Nothing else refers to that function, so a linker would
#   leave its object file out of a static library; the link option below makes every
#   program that links the module ask for it.
# - qmllint checks the module's QML files in every build (a stamp, so only when one of its
#   files or of the modules it imports changed), and a warning fails the build: a
#   misspelt property, type or enum value fails here, not in a test that waits for it.
function(kds_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "SOURCES;IMPORTS;QML_FILES" ${ARGN})
  if(NOT TARGET ${target})
    add_library(${target} STATIC ${ARG_SOURCES})
    kds_unity_build(${target})
    target_link_libraries(${target} PUBLIC kds_app_lib Qt6::Quick)
  endif()
  # The qmldir names the modules whose types this one's types use (QtQuick's colours and
  # fonts, another module's presenters), so that the tools find them.
  set(dependencies QtQuick)
  foreach(imported IN LISTS ARG_IMPORTS)
    get_target_property(imported_uri ${imported} QT_QML_MODULE_URI)
    list(APPEND dependencies ${imported_uri})
  endforeach()
  string(REPLACE "." "/" module_path "${ARG_URI}")
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    NO_PLUGIN
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
    DEPENDENCIES ${dependencies}
    QML_FILES ${ARG_QML_FILES})
  target_link_libraries(${target} PUBLIC ${ARG_IMPORTS})

  # The registration function is C++ (Itanium ABI, as GCC and clang use here):
  # void qml_register_types_Kds_Orders().
  string(REPLACE "." "_" registration "qml_register_types_${ARG_URI}")
  string(LENGTH "${registration}" registration_length)
  target_link_options(${target} INTERFACE "LINKER:--undefined=_Z${registration_length}${registration}v")

  if(ARG_QML_FILES)
    _kds_qml_lint(${target} ${ARG_URI} "${ARG_IMPORTS}")
  endif()
endfunction()

# What qmllint is told beyond Qt's own defaults. Every category not named here is a
# warning, and a warning fails the build.
set(KDS_QMLLINT_OPTIONS
  # "Cannot defer property assignment": a Control's background or contentItem that has an
  # id (or holds one) is made with the Control rather than deferred until the style has
  # had its say. That is what our views want (they read those items by id) and costs
  # nothing here; the warning names nothing that is wrong.
  --deferred-property-id disable)

function(_kds_qml_lint target uri imports)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_qmllint.stamp)
  # The files of the modules this one imports, and their type descriptions.
  set(imported_files)
  foreach(imported IN LISTS imports)
    list(APPEND imported_files
      "$<TARGET_PROPERTY:${imported},QT_QML_LINT_FILES>"
      "$<TARGET_PROPERTY:${imported},QT_QML_MODULE_PLUGIN_TYPES_FILE>")
  endforeach()
  # The same arguments as Qt's own ${target}_qmllint target: the build's QML folder and
  # Qt's, and the module's resource files, by which qmllint knows each file's module.
  set(qrc_files "$<TARGET_PROPERTY:${target},_qt_generated_qrc_files>")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND Qt6::qmllint --bare
      -I ${CMAKE_BINARY_DIR}/qml -I ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}
      "$<$<BOOL:${qrc_files}>:--resource;$<JOIN:${qrc_files},;--resource;>>"
      ${KDS_QMLLINT_OPTIONS}
      "$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS
      Qt6::qmllint
      "$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>"
      "$<TARGET_PROPERTY:${target},QT_QML_MODULE_PLUGIN_TYPES_FILE>"
      ${imported_files}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMAND_EXPAND_LISTS
    COMMENT "qmllint ${uri}"
    VERBATIM)
  add_custom_target(${target}_lint ALL DEPENDS ${stamp})
  # The copies of the QML files and the type descriptions that qmllint reads are made by
  # the module libraries' builds.
  add_dependencies(${target}_lint ${target} ${imports})
endfunction()
