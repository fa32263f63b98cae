// Library start and end of kwuiplug. The COM entry points arrive with the plug-in entry.
