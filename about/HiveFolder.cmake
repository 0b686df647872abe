# pavlon_hive_folder(PREFIX RESULT): the folder of the registry hive for a program installed in
# PREFIX/bin, by the rule of MachineRegistry::hivePath: pavlon/ in the configuration folder
# that GNU gives the prefix, /etc for /usr (the package) and <root>/etc for <root>/usr (a
# staged package), <prefix>/etc for any other prefix and for the build tree. Included by the
# build and by the install step, which knows the prefix only when it runs.
function(pavlon_hive_folder prefix result)
    string(REGEX REPLACE "(.)/+$" "\\1" prefix "${prefix}")
    if(prefix MATCHES "(^|/)usr$")
        string(REGEX REPLACE "usr$" "etc" configuration "${prefix}")
    else()
        set(configuration "${prefix}/etc")
    endif()
    string(REGEX REPLACE "^//" "/" configuration "${configuration}")
    set(${result} "${configuration}/pavlon" PARENT_SCOPE)
endfunction()
