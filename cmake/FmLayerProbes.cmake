# The layering as tests: each probe is a one-line source that includes a
# header and is built against one layer alone, through the build tree's own
# rules. A probe that reaches up a layer, or into another library's src/, must
# fail with the header not found; its control, a header the layer may use,
# must build, so the refusal is the include path's and nothing else's.
function(fm_layer_probe name layer header expect)
  set(_source ${CMAKE_BINARY_DIR}/layer-probes/${name}.cpp)
  file(WRITE ${_source} "#include \"${header}\"\n")
  add_library(fm_probe_${name} OBJECT EXCLUDE_FROM_ALL ${_source})
  target_link_libraries(fm_probe_${name} PRIVATE ${layer})
  add_test(NAME FmLayerProbe.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target fm_probe_${name})
  # The probes share the build tree with each other.
  set_tests_properties(FmLayerProbe.${name} PROPERTIES RESOURCE_LOCK fm_build_tree)
  if(expect STREQUAL "REFUSED")
    set_tests_properties(FmLayerProbe.${name} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endfunction()

fm_layer_probe(SqlIncludesQueryHeader CorvantaFontManagement_sql GSmartListQuery.h REFUSED)
fm_layer_probe(SqlIncludesItsQueryBuilder CorvantaFontManagement_sql GFontQuery.h BUILDS)
fm_layer_probe(QueryIncludesQueryHeader CorvantaFontManagement_query GSmartListQuery.h BUILDS)
fm_layer_probe(SchemaIncludesPrivateSqlHeader CorvantaFontManagement_schema GOrchidraSqlInternal.h REFUSED)
fm_layer_probe(CoreIncludesFilesHeader basekit_core GFileSystem.h REFUSED)
fm_layer_probe(FilesIncludesFilesHeader basekit_files GFileSystem.h BUILDS)
fm_layer_probe(AgentIncludesSdkPrivateHeader fontcore_actions GOrchidraSqlInternal.h REFUSED)
fm_layer_probe(ActivationIncludesIntakeHeader fontcore_activation GKVMessageHandler_FontAdder.h REFUSED)
fm_layer_probe(CfLiteValuesIncludesPlistHeader cf-lite_values CoreFoundationLite.h REFUSED)
fm_layer_probe(CfLitePlistIncludesValuesHeader cf-lite_plist CFLiteObject.h BUILDS)
