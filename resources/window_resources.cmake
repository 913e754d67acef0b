# Compiles the window's layout TFORM1, its lamp pictures and the program's icon
# into target, under :/varnolt/ where the layer looks for them.
# On Windows they are resources of the executable target, which windres compiles.
function(varnolt_add_window_resources target)
    set(resource_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    if(WIN32)
        target_sources(${target} PRIVATE ${resource_dir}/window.rc)
        return()
    endif()
    set_source_files_properties(${resource_dir}/TForm1.form PROPERTIES QT_RESOURCE_ALIAS TFORM1)
    qt_add_resources(${target} ${target}_resources
        PREFIX /varnolt
        BASE ${resource_dir}
        FILES ${resource_dir}/TForm1.form ${resource_dir}/lamp_off.bmp ${resource_dir}/lamp_on.bmp
              ${resource_dir}/mainicon.ico)
endfunction()
