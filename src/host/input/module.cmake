# The scripted input backend clicks widgets as a player would.
fieldops_link(fieldops_input fieldops_ui)
