# Writes the site's service worker into SITE from its template: the cache it
# keeps is named with the version and with a digest of the site's files, so that
# any change of the site, even one without a new version, is a new cache that
# never mixes with the old one.
#   cmake -DSITE=folder -DTEMPLATE=service-worker.js.in -DVERSION=1.2.3.4 "-DFILES=a;b" -P make_service_worker.cmake
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${file} ${digest}\n")
    list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 site_digest "${digests}")
string(SUBSTRING ${site_digest} 0 16 site_digest)
set(VARNOLT_SITE_CACHE "varnolt-${VERSION}-${site_digest}")
list(JOIN quoted ", " VARNOLT_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
