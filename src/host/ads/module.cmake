# The desktop broker's house-ad panel is drawn through the desktop UI.
fieldops_link(fieldops_ads fieldops_ui)
