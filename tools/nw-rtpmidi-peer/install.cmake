# Installs the peer into the build tree: copies peer.js with its package files
# and runs npm there (the lock holds hashes; npm fetches from the registry).
# Never fails: the peer tests themselves report a missing install (skipped
# outside CI, failed under CI).
file(MAKE_DIRECTORY ${DST})
foreach(f package.json package-lock.json .npmrc peer.js)
  configure_file(${SRC}/${f} ${DST}/${f} COPYONLY)
endforeach()
file(REMOVE ${DST}/install-failed.txt)
find_program(NPM npm)
if(NOT NPM)
  file(WRITE ${DST}/install-failed.txt "npm is not installed\n")
  return()
endif()
execute_process(COMMAND ${NPM} install --omit=optional --ignore-scripts --no-audit --no-fund
                WORKING_DIRECTORY ${DST} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  file(WRITE ${DST}/install-failed.txt "npm install failed (${rc}): ${err}\n")
endif()
