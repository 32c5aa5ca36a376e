# Installs the accessibility check's packages, exactly as its lock file has
# them, into the build tree. When that fails (no npm registry within reach,
# say) it warns and leaves no stamp: the check is skipped meanwhile, outside
# CI, and the next build tries again.
#
# cmake -DNPM=<npm> -DDIR=<directory with package-lock.json> -DSTAMP=<file> -P npm_ci.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE "${STAMP}")
# No install scripts: neither package needs one, and none may fetch a browser.
# One quick retry: a build without the registry should not wait minutes.
execute_process(COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
                        --fetch-retries=1 --fetch-retry-mintimeout=2000
                        --fetch-retry-maxtimeout=10000
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result TIMEOUT 600)
if(result EQUAL 0)
  file(TOUCH "${STAMP}")
else()
  message(WARNING "npm ci in ${DIR} failed (${result}): the accessibility check of the web "
                  "page is skipped until a build installs its packages")
endif()
