"""Prints the folder under PREFIX that this interpreter imports packages from.

    python3 install_dir.py PREFIX

The folder on sys.path (or the user's site-packages) in PREFIX's lib,
preferring the version-neutral dist-packages Debian keeps for /usr; else the
interpreter's platlib for that prefix, which then needs PYTHONPATH.
"""

import os
import site
import sys
import sysconfig


def main():
    prefix = os.path.abspath(sys.argv[1]).rstrip("/") + "/"
    places = list(sys.path)
    if site.ENABLE_USER_SITE is not False:
        places.append(site.getusersitepackages())
    under = [p for p in places
             if p and os.path.abspath(p).startswith(prefix)
             and os.path.relpath(p, prefix).split(os.sep)[0] in ("lib", "lib64")
             and os.path.basename(p) in ("dist-packages", "site-packages")]
    if under:
        neutral = [p for p in under if f"{os.sep}python3{os.sep}" in p]
        print((neutral or under)[0])
        return
    print(sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix.rstrip("/"),
                                               "platbase": prefix.rstrip("/")}))
    print(f"pulseheat: {prefix} is not on this Python's path; set PYTHONPATH to use the module",
          file=sys.stderr)


if __name__ == "__main__":
    main()
