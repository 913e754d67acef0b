# Compiles the window's layout TFORM1, its lamp pictures and the program's icon
# into target, under :/varnolt/ where the layer looks for them.
# On Windows they are resources of the executable target, which windres compiles;
# in the browser a table of bytes compiled into the target.
function(varnolt_add_window_resources target)
    set(resource_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    if(WIN32)
        target_sources(${target} PRIVATE ${resource_dir}/window.rc)
        return()
    endif()
    if(EMSCRIPTEN)
        # Compiled into the program as a table of bytes.
        set(files TForm1.form lamp_off.bmp lamp_on.bmp mainicon.ico)
        set(resources "TFORM1=${resource_dir}/TForm1.form")
        foreach(file lamp_off.bmp lamp_on.bmp mainicon.ico)
            list(APPEND resources "${file}=${resource_dir}/${file}")
        endforeach()
        list(TRANSFORM files PREPEND ${resource_dir}/)
        set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DRESOURCES=${resources}"
                -P ${resource_dir}/embed_resources.cmake
            DEPENDS ${files} ${resource_dir}/embed_resources.cmake VERBATIM)
        target_sources(${target} PRIVATE ${output})
        return()
    endif()
    set_source_files_properties(${resource_dir}/TForm1.form PROPERTIES QT_RESOURCE_ALIAS TFORM1)
    qt_add_resources(${target} ${target}_resources
        PREFIX /varnolt
        BASE ${resource_dir}
        FILES ${resource_dir}/TForm1.form ${resource_dir}/lamp_off.bmp ${resource_dir}/lamp_on.bmp
              ${resource_dir}/mainicon.ico)
endfunction()
