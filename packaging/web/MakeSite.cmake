# Puts the static site together: each file of FILES ("source=destination" in the site) copied
# into SITE, then the service worker written with the list of the site's files and a version made
# from their contents, so that any change to any file is a new version.
#   cmake -DSITE=dir -DFILES="a=x;b=y" -DSERVICE_WORKER=sw.js.in -P MakeSite.cmake
file(REMOVE_RECURSE ${SITE})
set(listed "'./'")
set(hashes "")
foreach(pair IN LISTS FILES)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 destination)
    get_filename_component(folder ${SITE}/${destination} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    configure_file(${source} ${SITE}/${destination} COPYONLY)
    file(SHA256 ${source} hash)
    string(APPEND hashes "${destination}:${hash}\n")
    string(APPEND listed ", './${destination}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES ${listed})
configure_file(${SERVICE_WORKER} ${SITE}/sw.js @ONLY)
